# Type sizes of wasm32, preloaded (cmake -C) into the library builds of cmake/web/deps.sh: CMake's
# own probe misreads what emcc makes and reports every type as 9 bytes.
foreach(pair
    __INT8_LIBZIP:0 INT8_T_LIBZIP:1 UINT8_T_LIBZIP:1 __INT16_LIBZIP:0 INT16_T_LIBZIP:2 UINT16_T_LIBZIP:2
    __INT32_LIBZIP:0 INT32_T_LIBZIP:4 UINT32_T_LIBZIP:4 __INT64_LIBZIP:0 INT64_T_LIBZIP:8 UINT64_T_LIBZIP:8
    SHORT_LIBZIP:2 INT_LIBZIP:4 LONG_LIBZIP:4 LONG_LONG_LIBZIP:8 SIZEOF_OFF_T:8 SIZEOF_SIZE_T:4
    SIZE_T:4 UNSIGNED_LONG:4)
  string(REPLACE ":" ";" kv "${pair}")
  list(GET kv 0 var)
  list(GET kv 1 size)
  if(size EQUAL 0)
    set(HAVE_${var} FALSE CACHE INTERNAL "")
    set(${var} "" CACHE INTERNAL "")
  else()
    set(HAVE_${var} TRUE CACHE INTERNAL "")
    set(${var} ${size} CACHE INTERNAL "")
  endif()
endforeach()
