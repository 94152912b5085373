# The content pool, the keyword list and the keyword assignment per group.
target_sources(quarvel_catalogue PRIVATE ${CMAKE_CURRENT_LIST_DIR}/content_pool.cpp)
