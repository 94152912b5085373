# The content pool, the keyword list and the keyword assignment per group.
target_sources(quarvel_catalogue PRIVATE ${CMAKE_CURRENT_LIST_DIR}/content_pool.cpp)
if(NOT QUARVEL_SANITIZE)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/content_forms ${CMAKE_CURRENT_BINARY_DIR}/content_forms)
endif()
