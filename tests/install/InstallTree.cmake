# cmake -DBUILD_DIR=<build> -DROOT=<folder> -P InstallTree.cmake
# Installs the build into a fresh ROOT as DESTDIR, with the prefix /usr of the package.
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install into ${ROOT} failed: ${result}")
endif()
