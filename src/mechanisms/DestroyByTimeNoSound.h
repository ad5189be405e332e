#pragma once
// The same remover as DestroyByTimeNoAudio, under the name some templates use.
#include "mechanisms/DestroyByTimeNoAudio.h"

class DestroyByTimeNoSound : public DestroyByTimeNoAudio {};
