# The program folder: executables plus the files shipped beside them. Copying never
# touches data/, onlineshop/ or the settings file, so a rebuild keeps the user's catalogue.
add_custom_target(program_folder ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUARVEL_PROGRAM_DIR}/templates
          ${QUARVEL_PROGRAM_DIR}/javascript ${QUARVEL_PROGRAM_DIR}/attributes
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/templates ${QUARVEL_PROGRAM_DIR}/templates
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/javascript ${QUARVEL_PROGRAM_DIR}/javascript
  COMMAND quarvel-cli --program-folder ${QUARVEL_PROGRAM_DIR} init --quiet
  DEPENDS quarvel-cli
  COMMENT "Preparing the program folder")
