# The picture commands in the main window: the picture browsers, the picture folder check
# and the logo choice of the settings window.
target_link_libraries(quarvel_app_forms PUBLIC quarvel_pictures_forms)
