// The names that tell report blocks apart: which test a heading is for and
// which direction a transfer line reports. (Who else reads the report's
// text: src/report/README.md.)
#pragma once

// The four kinds of test, each with its own heading.
enum report_section : unsigned char {
  section_stream_files,      // "Power of Handling Files -- Lower"
  section_descriptor_files,  // "Power of Handling Files -- Higher"
  section_bytewise,          // "Low writing and reading speeds:"
  section_bulk,              // "High writing and reading speeds:"
};

// The direction of a transfer result.
enum transfer_direction : unsigned char { direction_write, direction_read };
