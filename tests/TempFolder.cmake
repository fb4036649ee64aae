# For the test scripts (`cmake -P`) that need a folder outside the source tree, where a program copied
# there finds no project assets above it.
#
# jw_temp_folder(VAR NAME) sets VAR to a new path "joinwright-NAME-<random>" in $TMPDIR, else /tmp.
function(jw_temp_folder var name)
  string(RANDOM LENGTH 8 ALPHABET "abcdefghijklmnopqrstuvwxyz0123456789" tag)
  set(base /tmp)
  if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
    set(base "$ENV{TMPDIR}")
  endif()
  set(${var} "${base}/joinwright-${name}-${tag}" PARENT_SCOPE)
endfunction()
