# The group tree, the article commands and table rebuilding; their windows live in forms/.
target_sources(quarvel_catalogue PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/group_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/article_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_rebuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/article_view.cpp)
if(TARGET Qt6::Widgets)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/forms ${CMAKE_CURRENT_BINARY_DIR}/forms)
endif()
