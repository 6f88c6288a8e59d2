# Names the build in pelk.js, for the service worker's cache: a hash of the
# page and the program, so that a new build is taken up at the next visit.
#   cmake -DFOLDER=build-web -P web_build_id.cmake
file(SHA256 ${FOLDER}/pelk.wasm wasm_hash)
file(SHA256 ${FOLDER}/pelk.html page_hash)
file(READ ${FOLDER}/pelk.js script)
string(SHA256 build "${wasm_hash}${page_hash}${script}")
string(SUBSTRING "${build}" 0 16 build)
string(REPLACE "@PELK_BUILD@" "${build}" script "${script}")
file(WRITE ${FOLDER}/pelk.js "${script}")
