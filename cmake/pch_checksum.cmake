# Writes OUT: a checksum of the precompiled header's preprocessed text, without line markers, so
# it names what the header holds and nothing of the folder it was built in.
# cmake -DCXX=... -DFLAGS=<response file> -DHEADER=... -DOUT=... -P pch_checksum.cmake
# Included into an empty unit, not compiled as the main file, where "#pragma once" warns.
execute_process(COMMAND ${CXX} -E -P @${FLAGS} -x c++ -include ${HEADER} /dev/null
                OUTPUT_VARIABLE text RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot preprocess ${HEADER}")
endif()
string(SHA256 sum "${CXX}\n${text}")
file(WRITE ${OUT} "${sum}\n")
