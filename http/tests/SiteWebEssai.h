#pragma once
// A web application of the tests held in memory: its files as the program's resources, its root
// declaration and one sub-declaration written with the protected CRC of each file, as the tool
// that writes declarations would.

#include "http/DeclarationFichiersHttp.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace orv::essai {

struct TypeSiteWebEssai
{
    QString Instance = QStringLiteral("SITE1");
    // Resource name → bytes; a test may change a byte after the declaration was written.
    std::map<QString, QByteArray> Ressources;

    static QString Crc(const QByteArray& AOctets)
    {
        return TProtectionCRCFichierRessource::CalculerCRC32Protege(CRC32Ressource(AOctets));
    }

    // The file's resource; returns its protected CRC for the declaration.
    QString Fichier(const QString& ANomRelatif, const QByteArray& AContenu)
    {
        Ressources[NomRessourceWeb(Instance, ANomRelatif)] = AContenu;
        return Crc(AContenu);
    }

    // The root "site.xml" with its spaces, and the sub-declaration "fichiers.xml" holding
    // AFichiers (the "fichier" elements).
    void Declarer(const QString& AEspaces, const QString& AFichiers)
    {
        const QByteArray sousDeclaration = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><fichiers>") +
                                            AFichiers + QStringLiteral("</fichiers>"))
                                               .toUtf8();
        const QString crc = Fichier(QStringLiteral("fichiers.xml"), sousDeclaration);
        Fichier(QStringLiteral("wwwroot\\site.xml"),
                (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><site><produit nom=\"P1\"/>") + AEspaces +
                 QStringLiteral("<declaration CRC=\"") + crc + QStringLiteral("\">fichiers.xml</declaration></site>"))
                    .toUtf8());
    }

    void Alterer(const QString& ANomRelatif)
    {
        QByteArray& octets = Ressources.at(NomRessourceWeb(Instance, ANomRelatif));
        octets[0] = char(octets[0] ^ 1);
    }

    TypeLecteurRessourcesWeb Lecteur() const
    {
        return [this](const QString& ANom) -> std::optional<QByteArray> {
            const auto it = Ressources.find(ANom);
            if (it == Ressources.end())
                return std::nullopt;
            return it->second;
        };
    }

    std::unique_ptr<TDeclarationFichiersHttp> Creer() const
    {
        return std::make_unique<TDeclarationFichiersHttp>(QStringLiteral("site.xml"), Instance, QStringLiteral("/tmp"),
                                                          Lecteur());
    }
};

// Restores the process-wide web-publication switches after a test changed them.
struct TOptionsPublicationWebSauvees
{
    TypeOptionsPublicationWeb Sauvees = OptionsPublicationWeb();
    ~TOptionsPublicationWebSauvees() { OptionsPublicationWeb() = Sauvees; }
};

} // namespace orv::essai
