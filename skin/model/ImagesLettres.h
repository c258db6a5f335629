#pragma once
// The letter pictures made at their first use, apart from the drawings they are made from:
// the cache loads those drawings, so they must not know the cache.

namespace orv {

struct IGestionCacheImages;

// Files the letter pictures' treatments with the cache, under the PNG key of their names. The
// declared pictures need no filing: the cache loads them by name.
void EnregistrerImagesProduit(IGestionCacheImages& ACache);

} // namespace orv
