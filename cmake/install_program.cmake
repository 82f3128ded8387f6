# ulvane_yelb_install_program(<target> <component>)
# Installs a program and its man page, doc/<target>.1 (compressed, as Debian
# installs them), into one package component: "core" for the ulvane-yelb
# package (the benchmark and the tools that read its results), "mpi" for
# ulvane-yelb-mpi. A program joins a package with this one call.
function(ulvane_yelb_install_program target component)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
  set(page ${PROJECT_SOURCE_DIR}/doc/${target}.1)
  set(compressed ${PROJECT_BINARY_DIR}/man/${target}.1.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND gzip -9n -c ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing the man page ${target}(1)")
  add_custom_target(${target}_man_page ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
