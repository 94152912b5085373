# The group tree, the article pages and their commands, and the database service window.
target_link_libraries(quarvel_app_forms PUBLIC quarvel_catalogue_forms quarvel_maintenance_forms)
