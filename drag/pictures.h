#pragma once
// Puzzle, picture and word scenes: the controllers' counters that each placement decrements.
#include "engine/engine.h"

namespace sp {

class qdControlmainScript : public Behaviour {
  public:
    int counter = 5;

    static void describe(ClassInfo<qdControlmainScript>& c) {
        c.field(SP_MEMBER(qdControlmainScript, counter));
    }
};

class imazMainConrtolscript : public Behaviour {
  public:
    int counter = 5;

    static void describe(ClassInfo<imazMainConrtolscript>& c) {
        c.field(SP_MEMBER(imazMainConrtolscript, counter));
    }
};

class kadaControlScript : public Behaviour {
  public:
    int counter = 7;

    static void describe(ClassInfo<kadaControlScript>& c) {
        c.field(SP_MEMBER(kadaControlScript, counter));
    }
};

class letterControlScript : public Behaviour {
  public:
    int counter = 5;

    static void describe(ClassInfo<letterControlScript>& c) {
        c.field(SP_MEMBER(letterControlScript, counter));
    }
};

}  // namespace sp
