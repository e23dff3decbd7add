# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it packs. The package's times come from the date of the commit it is
# built from unless SOURCE_DATE_EPOCH is given, so that two builds of one commit are the same
# bytes. Outside a git checkout the times are the build's own.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_BREVANTO_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_failed ERROR_QUIET)
  if(NOT git_failed AND commit_time)
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  endif()
endif()
