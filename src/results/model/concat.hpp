// String building without `"literal" + std::string`, whose inlined copy
// g++ 12 wrongly flags under -Wrestrict.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace results {

inline std::string concat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out.append(part);
  return out;
}

}  // namespace results
