#pragma once
// Lays out the synthetic city from fixed parameters: the same city on every build and every machine.

#include <map>

namespace qelgeo {

class City;

class CityBuilder {
  public:
    explicit CityBuilder(City& city) : city_(city) {}
    void Build();

  private:
    void BuildBorough(int borough);
    int AddStreet(int borough, int code, bool real);
    int AddSpelling(int street, const char* name, int lgc, int spv, int kindIndex);
    int AddNode(int borough, int id, long x, long y);
    void Link(int street, const int* nodes, int count, int firstBase, int lotsPerFace, int blockForIrregular,
              int localIndex);
    void AddFaceLots(int face, int lotsPerFace);
    void Index();

    City& city_;
    std::map<long, int> lotCounters_; // next lot number of each tax block
    int nextBin_ = 0;
    int borough_ = 0;
};

} // namespace qelgeo
