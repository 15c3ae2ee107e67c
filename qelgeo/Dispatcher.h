#pragma once
// Routes one call to the function its code names, after clearing the reply areas.

namespace qelgeo {

class Dispatcher {
  public:
    static void Call(char* wa1, char* wa2);
};

} // namespace qelgeo
