target_sources(quarvel_catalogue PRIVATE ${CMAKE_CURRENT_LIST_DIR}/shop_settings.cpp)
