# Attribute lists, the link window and the content pool in the main window and the
# settings window.
target_sources(quarvel_app_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/attribute_link_commands.cpp)
target_link_libraries(quarvel_app_forms PUBLIC quarvel_attributes_forms quarvel_templates_forms
                                               quarvel_content_forms quarvel_pictures_forms)
