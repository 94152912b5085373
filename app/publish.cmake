# The publishing commands in the main window: the FTP window with its password and
# protocol windows, and the reset of the upload version log.
target_link_libraries(quarvel_app_forms PUBLIC quarvel_publish_forms)
