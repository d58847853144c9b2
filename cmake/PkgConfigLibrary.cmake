# A pkg-config module as an imported target PkgConfig::<prefix>, with every
# library its .pc file links found now. A -l flag whose library is missing
# would otherwise surface only at the link, as "cannot find -l...": Debian's
# libwmf.pc links expat, which libwmf-dev does not depend on.
function(mosaivo_pkg_config_library prefix module)
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${module})
    set(missing "")
    foreach(library IN LISTS ${prefix}_LINK_LIBRARIES)
        if(NOT IS_ABSOLUTE "${library}")
            list(APPEND missing "${library}")
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " names)
        message(FATAL_ERROR "${module} links libraries that are not installed: ${names}. "
                            "Install their development packages (scripts/packages-run.txt "
                            "lists them for Debian 12).")
    endif()
endfunction()
