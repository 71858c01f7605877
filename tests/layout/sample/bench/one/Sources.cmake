add_executable(one FromRoot.cpp)
target_include_directories(one PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR}/testkit)
