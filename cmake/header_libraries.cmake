# CLI11 and nlohmann/json are header-only. A native build takes them as their
# packages install them. A cross build (MinGW) uses the build machine's copy
# of their headers, alone: with the rest of that machine's include directory
# beside them, its C library's headers would be taken for the target's.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(CLI11 CONFIG REQUIRED)
  return()
endif()

set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(library CLI nlohmann)
  find_path(${library}_headers NAMES ${library} PATHS /usr/include /usr/local/include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  file(COPY ${${library}_headers}/${library} DESTINATION ${host_headers})
endforeach()
foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED)
  target_include_directories(${target} SYSTEM INTERFACE ${host_headers})
endforeach()
