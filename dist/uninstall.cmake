# Removes every file that the last install listed in its manifest. The
# manifest holds the paths without DESTDIR: give the same DESTDIR as then.
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} not found (run make install first)")
endif()
file(STRINGS "${MANIFEST}" files)
foreach(listed ${files})
    set(f "$ENV{DESTDIR}${listed}")
    if(EXISTS "${f}" OR IS_SYMLINK "${f}")
        message(STATUS "Removing ${f}")
        file(REMOVE "${f}")
    endif()
endforeach()
