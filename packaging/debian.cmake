# The two Debian packages, made by "cpack -G DEB" in the build directory from
# the install components: ulvane-yelb (component "core": the benchmark and
# the tools that read its results; no MPI) and ulvane-yelb-mpi (component
# "mpi": the MPI benchmark, which needs Open MPI's library and the first
# package). Each carries the copyright (the license), the changelog and the
# man pages of its programs, so that lintian finds nothing to report.

set(ULVANE_YELB_DEB_VERSION ${PROJECT_VERSION})

# Debian's copyright file: who holds it and the license, whole.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
set(copyright_file ${PROJECT_BINARY_DIR}/packaging/copyright)
file(WRITE ${copyright_file}
     "ulvane-yelb\n\nCopyright (c) 2026 The ulvane-yelb developers\n\n"
     "It is distributed under the MIT license:\n\n${license_text}")

# One changelog for both packages, which come from one source; a native
# package keeps it as changelog.gz.
set(changelog_file ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_file}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog_file}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the Debian changelog")
add_custom_target(debian_changelog ALL DEPENDS ${changelog_file})

foreach(component_package IN ITEMS "core;ulvane-yelb" "mpi;ulvane-yelb-mpi")
  list(GET component_package 0 component)
  list(GET component_package 1 package)
  if(component STREQUAL "mpi" AND NOT TARGET ulvane-yelb-mpi)
    continue()
  endif()
  install(FILES ${copyright_file} ${changelog_file}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL core)
if(TARGET ulvane-yelb-mpi)
  list(APPEND CPACK_COMPONENTS_ALL mpi)
endif()
set(CPACK_PACKAGE_NAME ulvane-yelb)
set(CPACK_PACKAGE_VERSION ${ULVANE_YELB_DEB_VERSION})
set(CPACK_PACKAGE_CONTACT "ulvane-yelb developers <maintainers@ulvane-yelb.invalid>")
set(CPACK_DEBIAN_PACKAGE_SOURCE ulvane-yelb)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_CORE_PACKAGE_NAME ulvane-yelb)
set(CPACK_DEBIAN_CORE_DESCRIPTION
    "benchmark of file handling and byte-wise and bulk file transfer
ulvane-yelb measures the file system and storage under the directory it is
started in: how many files per second can be created, opened, closed and
removed through C++ streams and through POSIX descriptors, and how fast an
8 MiB file is written and read one flushed or synchronised byte at a time
and in one call. It runs this fixed sequence on one thread, then on every
thread of an OpenMP team, and prints every figure on the console and in a
results file.

The package also holds ulvane-yelb-results, which reads results files and
compares runs or groups of runs with statistics, exports every figure as
CSV or JSON, or draws a bar chart as SVG, and ulvane-yelb-compare, which
runs the benchmark repeatedly in two or more directories, interleaved, and
tells which headline figures differ.")

set(CPACK_DEBIAN_MPI_PACKAGE_NAME ulvane-yelb-mpi)
set(CPACK_DEBIAN_MPI_PACKAGE_SECTION science)
set(CPACK_DEBIAN_MPI_DESCRIPTION
    "file-system benchmark run by every process of an MPI job
ulvane-yelb-mpi runs the tests of ulvane-yelb (file handling, byte-wise and
bulk transfers) from every process of an MPI job, all in one working
directory, to measure what many clients get together from a shared file
system such as NFS, CephFS or Lustre.

It reports process 0's figures alone, then every process's own figures,
the sum of their rates and the aggregate rate of the whole job, whose time
window is put on one clock by measuring the offsets between the hosts'
clocks.")
# The MPI program's results are read by the tools of the core package.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_MPI_DEPENDS core)

include(CPack)
