# The shop build in the main window: template choice, build run with its progress window,
# per-group templates and the shop summary.
target_sources(quarvel_app_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/shop_build_commands.cpp)
target_link_libraries(quarvel_app_forms PUBLIC quarvel_generator_forms quarvel_templates_forms
                                               quarvel_maintenance_forms)
