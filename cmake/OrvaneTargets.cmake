# orvane_targets_below(<folder> <out>): every target that <folder> and the folders below it
# define (libraries, programs, custom targets; imported ones are not defined there).
function(orvane_targets_below folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subfolders})
    orvane_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
