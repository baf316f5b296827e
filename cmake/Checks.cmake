# Checks of the tree itself that run with the tests (ctest).
if(NOT LUDO_TESTS)
    return()
endif()

# Installs the packages' files into a temporary root and runs the installed server and a headless
# client from there.
add_test(NAME install_and_run
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/test-install ${CMAKE_BINARY_DIR})
set_tests_properties(install_and_run PROPERTIES TIMEOUT 300)

# Every include points down the layers (scripts/check-layers names the layers).
add_test(NAME layers COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-layers ${CMAKE_CURRENT_SOURCE_DIR})
