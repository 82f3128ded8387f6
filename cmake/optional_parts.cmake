# Every part beside the benchmark itself is optional: it is built when what
# it needs is found and otherwise skipped with one configure line that names
# the Debian packages to install. With ULVANE_YELB_REQUIRE_TEST_DEPS (set by
# the test presets) a missing part that the tests need fails the configure
# step instead, so a test run never passes by silently building fewer tests.

# ulvane_yelb_optional_part(<what> <found-variable> <packages> [TESTS_NEED_IT])
# Reports one optional part: built, or skipped and which packages it needs.
function(ulvane_yelb_optional_part what found packages)
  cmake_parse_arguments(PARSE_ARGV 3 part "TESTS_NEED_IT" "" "")
  if(${found})
    message(STATUS "${what}: will be built")
  elseif(part_TESTS_NEED_IT AND ULVANE_YELB_REQUIRE_TEST_DEPS)
    message(FATAL_ERROR
      "${what} cannot be built, and the tests need it: install ${packages} "
      "(scripts/install-deps test installs what the tests need)")
  else()
    message(STATUS "${what}: skipped, install ${packages} to build it")
  endif()
endfunction()
