# cmake -DBUILD_DIR=<build> -DOUT=<folder> -DCPACK=<cpack> -P BuildPackage.cmake
# Builds the Debian package of the build into a fresh OUT (its work files stay there too).
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${OUT}
                        -D CPACK_OUTPUT_FILE_PREFIX=${OUT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${result}")
endif()
file(GLOB debs ${OUT}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack made ${count} packages in ${OUT}, not one")
endif()
