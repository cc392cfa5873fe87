# The browser page, built by emcmake into site/ of the build tree: the program on the web
# backend and nothing of the desktop's, whose SDL2, libpng, libsndfile and X11 the host's
# pkg-config would wrongly offer.

# ProgramExit is a C++ exception that must reach the program's entry, and emscripten leaves
# exceptions out unless asked: the platform's parts, the program and all that links it
# are built with them.
foreach(part IN LISTS PLATFORM_PARTS)
  target_compile_options(tonquill_${part} PRIVATE -fexceptions)
endforeach()
target_compile_options(tonquill_core PUBLIC -fexceptions)
target_link_options(tonquill_core INTERFACE -fexceptions)

set(TONQUILL_SITE_DIR ${PROJECT_BINARY_DIR}/site)

# The web backend, the speaker's synthesiser and the page's own files (platform/web/).
add_subdirectory(platform/web)
# The program's side of the page: the tune the controls take and give, where a tap acts.
add_subdirectory(page)

# The program as the page runs it (tonquill.js, tonquill.wasm), with what the page's
# scripts call: the program's side of the page, the backends' rules and the runtime's heap.
add_executable(tonquill shell/main.cpp)
target_link_libraries(tonquill PRIVATE tonquill_page tonquill_web tonquill_core tonquill_version)
target_link_options(tonquill PRIVATE "-sEXPORTED_FUNCTIONS=['_main','_PageTuneBytes','_PageTuneSize','_PageTuneName',\
'_PageTuneSignature','_PageOfferTune','_PageImport','_PageImportSize','_PageImportNote','_PageReachForButton','_PageSampleRate',\
'_PageQuickClickMillis','_PageFit','_malloc','_free']")
set_target_properties(tonquill PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TONQUILL_SITE_DIR})
