# C# built with Mono's mcs against the reference assemblies of .NET
# Framework 4.7.2 and their .NET Standard facade: an assembly that uses only
# .NET Standard 2.0's types (the binding check holds it to them) and runs on
# every runtime that implements it. mcs writes the same bytes for the same
# sources, and no path of the build.
find_program(KX_MCS mcs REQUIRED)
set(KX_MONO_API_DIR /usr/lib/mono/4.7.2-api CACHE PATH
    "Mono's reference assemblies of .NET Framework 4.7.2 (package mono-devel)")
find_file(KX_NETSTANDARD_FACADE netstandard.dll PATHS ${KX_MONO_API_DIR}/Facades NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
set(KX_MCS_FLAGS -nostdlib -noconfig -warn:4 -warnaserror -optimize+
    -r:${KX_MONO_API_DIR}/mscorlib.dll -r:${KX_NETSTANDARD_FACADE})

# kx_csharp(<name> LIBRARY|EXE OUTPUT <file> SOURCES <files>... [REFERENCES <files>...]
#           [DOC <xml file>] [DEPENDS <targets>...]): compiles the sources into
# <file> with the target <name>, built by default. An EXE gets the
# <name>.runtimeconfig.json beside it that runs it on the .NET Core 2.0
# runtime, the oldest that implements .NET Standard 2.0, or, where that is
# missing, on a later 2.x one (the x86 tests run on 2.1).
function(kx_csharp name kind)
  cmake_parse_arguments(arg "" "OUTPUT;DOC" "SOURCES;REFERENCES;DEPENDS" ${ARGN})
  set(flags ${KX_MCS_FLAGS})
  set(outputs ${arg_OUTPUT})
  if(kind STREQUAL "LIBRARY")
    list(APPEND flags -target:library)
  else()
    list(APPEND flags -target:exe)
    get_filename_component(dir ${arg_OUTPUT} DIRECTORY)
    get_filename_component(stem ${arg_OUTPUT} NAME_WE)
    file(WRITE ${dir}/${stem}.runtimeconfig.json
         "{\"runtimeOptions\":{\"framework\":{\"name\":\"Microsoft.NETCore.App\",\"version\":\"2.0.0\"}}}\n")
  endif()
  if(arg_DOC)
    list(APPEND flags -doc:${arg_DOC})
    list(APPEND outputs ${arg_DOC})
  endif()
  list(TRANSFORM arg_REFERENCES PREPEND -r: OUTPUT_VARIABLE references)
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${KX_MCS} ${flags} ${references} -out:${arg_OUTPUT} ${arg_SOURCES}
    DEPENDS ${arg_SOURCES} ${arg_REFERENCES} ${arg_DEPENDS}
    COMMENT "C# ${arg_OUTPUT}" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${outputs})
  if(arg_DEPENDS)
    add_dependencies(${name} ${arg_DEPENDS})
  endif()
endfunction()
