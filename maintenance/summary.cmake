# The shop summary: its counting in the logic library, the window TStatForm with the others.
target_sources(quarvel_maintenance PRIVATE ${CMAKE_CURRENT_LIST_DIR}/summary.cpp)
if(TARGET quarvel_maintenance_forms)
  target_sources(quarvel_maintenance_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/summary_form.cpp)
endif()
