# Installs the build tree into a fresh prefix, then configures, builds and runs
# the consumer project against the installed package alone.
# Expects BUILD_DIR, SOURCE_DIR (this folder), WORK_DIR, CXX_COMPILER and FLAGS.

# The public headers: each folder's chief header and the headers it includes.
set(public_headers
    domain/domain.h domain/taylor.h expression/expression.h expression/node.h
    expression/node_kinds.h iboolean/iboolean.h interval/interval.h mesh/mesh.h monge/monge.h
    ode/ode.h ode/cli.h ode/decimal.h ode/dual.h ode/integrator.h ode/system.h
    ode/taylor_program.h)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run_step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  message("${out}")
endfunction()
run_step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run_step(${CMAKE_COMMAND} -S ${SOURCE_DIR}/consumer -B ${WORK_DIR}/build
         -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
         "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}")
run_step(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run_step(${WORK_DIR}/build/consumer)
# The package names its dependencies by imported targets only: no absolute path
# and no bare library name in the exported link interfaces.
file(GLOB exported ${prefix}/lib*/cmake/transport_toolkit/transport_toolkit_targets*.cmake)
foreach(file IN LISTS exported)
  file(STRINGS ${file} links REGEX "INTERFACE_LINK_LIBRARIES")
  foreach(line IN LISTS links)
    string(REGEX REPLACE ".*INTERFACE_LINK_LIBRARIES \"(.*)\"" "\\1" value "${line}")
    string(REPLACE "\\" "" value "${value}")
    # A private dependency of a static library is listed as $<LINK_ONLY:name>,
    # empty when it exists in the build tree only.
    string(REGEX REPLACE "\\$<LINK_ONLY:([^>]*)>" "\\1" value "${value}")
    foreach(item IN LISTS value)
      if(NOT item STREQUAL "" AND NOT item MATCHES "^[A-Za-z_]+::[A-Za-z_]+$")
        message(FATAL_ERROR "${file} links '${item}', not an imported target")
      endif()
    endforeach()
  endforeach()
endforeach()
# Only the public headers are installed.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include/transport_toolkit
     ${prefix}/include/transport_toolkit/*.h)
list(SORT headers)
list(SORT public_headers)
if(NOT headers STREQUAL public_headers)
  message(FATAL_ERROR "installed headers: ${headers}\nexpected: ${public_headers}")
endif()
# The installed headers hold no machinery: no internal header is included, and
# the parser's entry points and process-wide objects are declared only in the
# internal expression/detail/ headers.
foreach(header IN LISTS headers)
  file(READ ${prefix}/include/transport_toolkit/${header} text)
  if(text MATCHES "#include \"[a-z_]+/detail/"
     OR text MATCHES "\n[a-z_]+[* ]+(yylex|yyparse|yywrap|yyerror|yy_scan_string)\\("
     OR text MATCHES "extern [^;]*[ :](arbre_de_node|liste_symboles|yylval|arbre_derive|arbre2|chaine_temp);"
     OR text MATCHES "#include <fstream>")
    message(FATAL_ERROR "${header} declares or includes internal machinery")
  endif()
endforeach()
