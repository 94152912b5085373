# Catalogue printing: what the report shows (logic), its pages (Qt Gui, no widgets) and
# the print dialog with the preview (windows).
target_sources(quarvel_maintenance PRIVATE ${CMAKE_CURRENT_LIST_DIR}/report_data.cpp)
target_link_libraries(quarvel_maintenance PUBLIC quarvel_catalogue)

if(TARGET Qt6::PrintSupport)
  add_library(quarvel_report STATIC ${CMAKE_CURRENT_LIST_DIR}/report_layout.cpp)
  target_link_libraries(quarvel_report PUBLIC quarvel_maintenance quarvel_core_qt Qt6::Gui Qt6::PrintSupport)
  target_compile_definitions(quarvel_report INTERFACE QUARVEL_HAS_REPORT)

  add_library(quarvel_printing_forms STATIC ${CMAKE_CURRENT_LIST_DIR}/report_form.cpp
                                            ${CMAKE_CURRENT_LIST_DIR}/printing_form.cpp)
  target_link_libraries(quarvel_printing_forms PUBLIC quarvel_report Qt6::Widgets Qt6::PrintSupport)

  # quarvel-cli print writes the same pages; the tool's target exists only once cli/ is read.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
                 CALL target_link_libraries quarvel_cli_commands PUBLIC quarvel_report)
endif()
