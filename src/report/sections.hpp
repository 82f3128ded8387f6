// The direction a transfer line reports. (Who else reads the report's
// text: src/report/README.md.)
#pragma once

// The direction of a transfer result.
enum transfer_direction : unsigned char { direction_write, direction_read };
