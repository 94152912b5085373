# "D&rucken...": the print dialog and the catalogue report.
target_link_libraries(quarvel_app_forms PUBLIC quarvel_printing_forms)
