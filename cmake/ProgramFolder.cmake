# The program folder: executables plus the files shipped beside them. Copying never
# touches data/, onlineshop/ or the settings file, so a rebuild keeps the user's catalogue;
# init only creates tables that are missing.
set(program_folder_commands
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUARVEL_PROGRAM_DIR}/templates
          ${QUARVEL_PROGRAM_DIR}/javascript ${QUARVEL_PROGRAM_DIR}/attributes)
foreach(shipped templates javascript)
  if(EXISTS ${CMAKE_SOURCE_DIR}/resources/${shipped})
    list(APPEND program_folder_commands COMMAND ${CMAKE_COMMAND} -E copy_directory
         ${CMAKE_SOURCE_DIR}/resources/${shipped} ${QUARVEL_PROGRAM_DIR}/${shipped})
  endif()
endforeach()
add_custom_target(program_folder ALL
  ${program_folder_commands}
  COMMAND quarvel-cli --program-folder ${QUARVEL_PROGRAM_DIR} init --quiet
  DEPENDS quarvel-cli
  COMMENT "Preparing the program folder")
