#pragma once
// A small in-memory base for the table viewer's gallery page and rendered checks: workshops, and
// trainees who belong to a workshop (by number) and may have a mentor (a trainee, by number).

#include "platform/rtti/ChampsDecrits.h"
#include "tables/memory/BaseXi.h"
#include "tables/memory/Xi.h"

namespace orv {

struct TypeAtelierExemple
{
    uint32_t Ident = 0;
    QString Nom;
    QString Ville;
    bool operator==(const TypeAtelierExemple&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeAtelierExemple, (Ident, Nom, Ville))

struct TypeStagiaireExemple
{
    uint32_t Ident = 0;
    QString Nom;
    uint32_t Atelier = 0; // required
    uint32_t Tuteur = 0;  // a trainee, none allowed
    double Moyenne = 0;
    bool operator==(const TypeStagiaireExemple&) const = default;
};
ORV_DECRIRE_ENREGISTREMENT(TypeStagiaireExemple, (Ident, Nom, Atelier, Tuteur, Moyenne))

class TXiAteliers : public TXiClientServeur<TypeAtelierExemple>
{};

class TXiStagiaires : public TXiClientServeur<TypeStagiaireExemple>
{
public:
    explicit TXiStagiaires(TXiAteliers* AAteliers) : Ateliers(AAteliers) {}
    void DeclarerReferencements() override
    {
        DeclarerReferencement(QStringLiteral("Atelier"), Ateliers, false);
        DeclarerReferencement(QStringLiteral("Tuteur"), this, true);
    }
    TXiAteliers* Ateliers;
};

class TBaseApercuExemple : public TBaseXi
{
public:
    TBaseApercuExemple() : TBaseXi(0) {}
    void CreerTables() override;

    TXiAteliers* Ateliers = nullptr;
    TXiStagiaires* Stagiaires = nullptr;
};

// Two workshops and five trainees, the last of them with a mentor.
TObjetPossede<TBaseApercuExemple> CreerBaseApercuExemple();

} // namespace orv
