/*
 * Converts the protocol's small records to and from bytes, makes and shares the ciphers of the
 * data formats, and holds the table of orders. The byte routines take no buffer length, so the
 * caller must supply 5 or 258 bytes. A format builds its cipher when first asked, and may lend it
 * to another format with the same key, both then holding one object. Ajouter and Chercher both
 * depend on the rows staying sorted by code.
 */
#include "network/OrdresReseau.h"

#include "network/ChiffrementClientServeur.h"
#include "network/ConstantesProtocole.h"
#include "platform/text/Format.h"

#include <algorithm>
#include <cstring>

namespace orv {

void TypeInfosEchange::Ecrire(uint8_t* AOctets) const
{
    // Going through unsigned gives a negative identifier defined bytes: -2 becomes 0xFFFFFFFE and
    // is written FE FF FF FF.
    const auto v = uint32_t(IdentConnexion);
    AOctets[0] = uint8_t(v);
    AOctets[1] = uint8_t(v >> 8);
    AOctets[2] = uint8_t(v >> 16);
    AOctets[3] = uint8_t(v >> 24);
    AOctets[4] = uint8_t(Genre);
}

TypeInfosEchange TypeInfosEchange::Lire(const uint8_t* AOctets)
{
    TypeInfosEchange infos;
    infos.IdentConnexion = int32_t(uint32_t(AOctets[0]) | uint32_t(AOctets[1]) << 8 | uint32_t(AOctets[2]) << 16 |
                                   uint32_t(AOctets[3]) << 24);
    infos.Genre = TypeGenreEchange(AOctets[4]);
    return infos;
}

void EcrireChaineCourte128(const TypeChaineCourte128& AChaine, uint8_t* AOctets)
{
    AOctets[0] = uint8_t(AChaine.FLongueur);
    AOctets[1] = uint8_t(AChaine.FLongueur >> 8);
    // Every unit is written, used or not, so the 258 bytes are filled whatever the length.
    for (int i = 0; i < TypeChaineCourte128::Capacite; ++i) {
        AOctets[2 + 2 * i] = uint8_t(AChaine.FCaracteres[i]);
        AOctets[3 + 2 * i] = uint8_t(AChaine.FCaracteres[i] >> 8);
    }
}

bool LireChaineCourte128(const uint8_t* AOctets, TypeChaineCourte128& AChaine)
{
    AChaine = TypeChaineCourte128();
    const uint16_t longueur = uint16_t(AOctets[0] | AOctets[1] << 8);
    if (longueur > TypeChaineCourte128::Capacite)
        return false;
    AChaine.FLongueur = longueur;
    for (int i = 0; i < TypeChaineCourte128::Capacite; ++i)
        AChaine.FCaracteres[i] = char16_t(AOctets[2 + 2 * i] | AOctets[3 + 2 * i] << 8);
    return true;
}

size_t TypeFormatFluxDonnees::OctetsTravailChiffreur() const
{
    return FChiffreur ? FChiffreur->OctetsTravail() : 0;
}

TChiffreurClientServeur& TypeFormatFluxDonnees::Chiffreur()
{
    // Asked for every frame each way, and for every receiver of a broadcast: the key's record is
    // compared as it lies, its text read only when it changed. The same bytes are the same text,
    // and a record that could not be read never made a cipher to compare with.
    if (FChiffreur && Cle == FCleChiffreur)
        return *FChiffreur;
    const QString cle = Cle;
    // Creer runs before the old cipher is let go: if it throws, neither member has changed and the
    // next call tries again.
    FChiffreur.reset(Creer<TChiffreurClientServeur>(cle),
                     [](TChiffreurClientServeur* AObjet) { TObject::Free(AObjet); });
    FCleChiffreur = Cle;
    return *FChiffreur;
}

void TypeFormatFluxDonnees::PartagerChiffreur(const TypeFormatFluxDonnees& AAutre)
{
    // AAutre.Cle is compared too, as it may have changed since its cipher was made.
    if (!AAutre.FChiffreur || !(AAutre.FCleChiffreur == Cle) || !(AAutre.Cle == Cle))
        return;
    FChiffreur = AAutre.FChiffreur;
    FCleChiffreur = Cle;
}

void TXiOrdreReseau::Ajouter(TypeOrdreReseau AOrdre)
{
    // The first row whose code is not below the new one serves both the duplicate test and the
    // insertion.
    auto position = std::lower_bound(FOrdres.begin(), FOrdres.end(), AOrdre.OrdreID,
                                     [](const TypeOrdreReseau& AO, uint32_t AId) { return AO.OrdreID < AId; });
    if (position != FOrdres.end() && position->OrdreID == AOrdre.OrdreID)
        throw Exception(Format(OrdresReseau_RS_OrdreDejaDefini_X(), {AOrdre.OrdreID}));
    AOrdre.TailleMin = std::min(AOrdre.TailleMin, PlafondTailleOrdre);
    AOrdre.TailleMax = std::min(AOrdre.TailleMax, PlafondTailleOrdre);
    FOrdres.insert(position, std::move(AOrdre));
}

const TypeOrdreReseau* TXiOrdreReseau::Chercher(uint32_t AOrdreID) const
{
    auto position = std::lower_bound(FOrdres.begin(), FOrdres.end(), AOrdreID,
                                     [](const TypeOrdreReseau& AO, uint32_t AId) { return AO.OrdreID < AId; });
    // The pointer leads into the vector, so a later Ajouter can invalidate it.
    return position != FOrdres.end() && position->OrdreID == AOrdreID ? &*position : nullptr;
}

} // namespace orv
