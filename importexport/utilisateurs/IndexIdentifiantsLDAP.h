#pragma once
// The directory identifiers stored in a user table, indexed a piece at a time. An import of
// 100,000 users would hold the loop for the whole table if the index were built at once; built
// in steps between the loop's turns, it must still answer as an index built in one go at the
// moment it completes: so while it is being built, a hook on the table notes every user
// created, changed or deleted meanwhile, and those are read again before it completes.

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace orv {

class TXiUtilisateur;

class TIndexIdentifiantsLDAP
{
public:
    explicit TIndexIdentifiantsLDAP(TXiUtilisateur* ATable);
    ~TIndexIdentifiantsLDAP();
    TIndexIdentifiantsLDAP(const TIndexIdentifiantsLDAP&) = delete;
    TIndexIdentifiantsLDAP& operator=(const TIndexIdentifiantsLDAP&) = delete;

    // Users read in one step: AAssez is asked after each.
    int32_t FParPas = 512;

    // Goes on with the index, a step at least, until it is complete or AAssez answers true;
    // true once complete.
    bool Avancer(const std::function<bool()>& AAssez);
    bool Complet() const { return FComplet; }
    // The user numbers read so far, from 1 up (the table's users changed meanwhile aside).
    uint32_t NumerosLus() const { return FProchain - 1; }

    // Complete only: the user whose identifier is AIdentifiant, 0 when none or several.
    uint32_t Numero(const QString& AIdentifiant) const;
    // Complete only: an import's row gave ANumero the identifier; the index follows the run's
    // own rows, not the table (an identifier the user held before still names them).
    void NoterIdentifiant(const QString& AIdentifiant, uint32_t ANumero);

private:
    class THookSuivi;
    // The holders of an identifier: their count, and their numbers folded by exclusive or, which
    // is the holder's number when one is left.
    struct TypeDetenteurs
    {
        uint32_t Nombre = 0;
        uint32_t Numeros = 0;
    };

    void Commencer();
    // One step; false when nothing was left to do.
    bool Pas();
    // Brings ANumero's part of the index in line with its record.
    void Relire(uint32_t ANumero);
    void Ajouter(const QString& AIdentifiant, uint32_t ANumero);
    void Retirer(const QString& AIdentifiant, uint32_t ANumero);
    void Terminer();
    void RetirerHook();

    TXiUtilisateur* FTable;
    THookSuivi* FHook = nullptr;
    QHash<QString, TypeDetenteurs> FDetenteurs;
    // While building: what the index holds of each number (empty: nothing), the next number to
    // read, and the users changed meanwhile.
    std::vector<QString> FLus;
    uint32_t FProchain = 1;
    std::unordered_set<uint32_t> FChanges;
    // The table changed behind the hook's back (a level begun before it was undone, or the
    // table emptied): the index starts again.
    bool FARecommencer = false;
    bool FCommence = false;
    bool FComplet = false;
};

} // namespace orv
