#pragma once
// Enabling or disabling a container passes the state down to the controls inside it: every
// child takes it, and the walk goes on into a child's own children unless that child passes the
// state down itself (its own setter then continues), or is excluded (left as it is, with its
// children). Written over any tree so that the rule is checked without widgets.
//
// AArbre answers, for a node: EstConteneur(n) (a windowed control, which holds children),
// Enfants(n) (in the container's order), SetEnabled(n, b) and TransmetActivation(n).

#include <algorithm>
#include <vector>

namespace orv {

template <class TNoeud, class TArbre>
void TransmettreActivation(TArbre& AArbre, TNoeud* AControl, bool AActivation, const std::vector<TNoeud*>& AExclus = {})
{
    if (AControl == nullptr || !AArbre.EstConteneur(AControl))
        return;
    for (TNoeud* enfant : AArbre.Enfants(AControl)) {
        if (std::find(AExclus.begin(), AExclus.end(), enfant) != AExclus.end())
            continue;
        AArbre.SetEnabled(enfant, AActivation);
        if (!AArbre.TransmetActivation(enfant))
            TransmettreActivation(AArbre, enfant, AActivation, AExclus);
    }
}

} // namespace orv
