#pragma once
// The one entry of the geocoding engine library: Work Area 1 (1200 bytes) and the function's Work Area 2,
// or a null pointer for functions without one.

#ifdef __cplusplus
extern "C" {
#endif

void Qelgeo(char* wa1, char* wa2);

#ifdef __cplusplus
}
#endif
