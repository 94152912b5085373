# Attribute lists: the list files, the window "Attributliste bearbeiten" and its text editor.
target_sources(quarvel_attributes PRIVATE ${CMAKE_CURRENT_LIST_DIR}/attribute_lists.cpp)
# Picked text files are read through the content pool's reader.
target_link_libraries(quarvel_attributes PUBLIC quarvel_catalogue)
if(NOT QUARVEL_SANITIZE)
  target_sources(quarvel_attributes_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/attribute_form.cpp
                                                  ${CMAKE_CURRENT_LIST_DIR}/text_edit_form.cpp)
endif()
