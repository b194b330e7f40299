# Installs the build tree BUILD_DIR into a fresh PREFIX, checks that every installed piece is
# where the desktop and the shell look for it, and runs the installed mien-cli, detection in a
# JPEG photograph (whose image reader and classifier the program loads from beside itself)
# included.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(result)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected bin/mien-cli share/man/man1/mien-cli.1.gz share/bash-completion/completions/mien-cli
    share/zsh/vendor-completions/_mien-cli share/fish/vendor_completions.d/mien-cli.fish
    share/doc/mien/copyright share/doc/mien/changelog.gz
    ${MODULE_DIR}/libmien_cascades.so ${MODULE_DIR}/libmien_qtcodecs.so)
if(WITH_UI)
  list(APPEND expected bin/mien
       share/mien/translations/mien_en.qm share/mien/translations/mien_zh_TW.qm
       share/man/man1/mien.1.gz share/applications/io.github.mien.mien.desktop share/metainfo/io.github.mien.mien.metainfo.xml
       share/icons/hicolor/scalable/apps/mien.svg share/icons/hicolor/48x48/apps/mien.png
       share/icons/hicolor/256x256/apps/mien.png share/mien/samples/baboon.bmp)
endif()
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

execute_process(COMMAND ${PREFIX}/bin/mien-cli --version RESULT_VARIABLE result OUTPUT_VARIABLE version)
if(result OR NOT version MATCHES "^mien-cli [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "installed mien-cli --version: exit ${result}, output '${version}'")
endif()
file(READ ${PREFIX}/share/bash-completion/completions/mien-cli completion)
if(NOT completion MATCHES "complete .*-F _mien_cli mien-cli")
  message(FATAL_ERROR "the completion script does not register mien-cli")
endif()

execute_process(COMMAND ${PREFIX}/bin/mien-cli detect --json ${SOURCE_DIR}/tests/data/photos/man-goatee.jpg
                RESULT_VARIABLE result OUTPUT_VARIABLE found ERROR_VARIABLE failure)
if(result OR NOT found MATCHES "\"faces\": *\\[{")
  message(FATAL_ERROR "installed mien-cli detect: exit ${result}, output '${found}', errors '${failure}'")
endif()
