# The language module keeps every text whole: a text written as adjacent literals, or holding a
# semicolon, brackets or escapes, comes out as the compiler joins it. Checked on sources made
# here, then on the program's own module for the texts a person reads when another controller
# answers on its port.
#   cmake -DGENERATEUR=<ModuleLangueFrancais.cmake> -DMODULE=<the program's Francais.lng>
#         -DDOSSIER=<scratch folder> -P ModuleLangueTextesEntiers.cmake
file(REMOVE_RECURSE "${DOSSIER}")
file(MAKE_DIRECTORY "${DOSSIER}")
file(WRITE "${DOSSIER}/Essai.h" [=[
ORV_RESOURCESTRING(Essai_RS_Coupe,
                   u"Impossible d'activer ce contrôleur : détection à l'adresse %s avec le "
                   u"même port d'écoute (%s) !")
ORV_RESOURCESTRING(Essai_RS_Seul, u"un ; deux [trois] \"quatre\"\n")
ORV_RESOURCESTRING(Essai_RS_Trois, u"a" u"b"
    u"c")
ORV_RESOURCESTRING(
    Essai_RS_Replie,
    u"nom seul sur sa ligne")
]=])
file(WRITE "${DOSSIER}/sources.txt" "${DOSSIER}/Essai.h\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -DSORTIE=${DOSSIER} -DSOURCES=${DOSSIER}/sources.txt -P "${GENERATEUR}"
                RESULT_VARIABLE resultat ERROR_VARIABLE erreur)
if(NOT resultat EQUAL 0)
  message(FATAL_ERROR "the module could not be made: ${erreur}")
endif()
file(READ "${DOSSIER}/Francais.lng" obtenu)
set(attendu "ORVENTA-LNG 1
<chaine cle=\"Essai_RS_Coupe\">Impossible d'activer ce contrôleur : détection à l'adresse %s avec le même port d'écoute (%s) !</chaine>
<chaine cle=\"Essai_RS_Seul\">un ; deux [trois] &quot;quatre&quot;&#10;</chaine>
<chaine cle=\"Essai_RS_Trois\">abc</chaine>
<chaine cle=\"Essai_RS_Replie\">nom seul sur sa ligne</chaine>
")
if(NOT obtenu STREQUAL attendu)
  message(FATAL_ERROR "module made from the test sources:\n${obtenu}\nexpected:\n${attendu}")
endif()

file(READ "${MODULE}" module)
foreach(texte IN ITEMS
    "<chaine cle=\"Module_ServeurLicencesOV_RS_FormatErreurAutreControleur\">Impossible d'activer ce contrôleur : détection d'un autre Contrôleur ORVENTA à l'adresse %s avec le même port d'écoute (%s) !</chaine>"
    "<chaine cle=\"Module_ServeurLicencesOV_RS_AutreControleurNonConfirme_SSS\">Un autre Contrôleur ORVENTA s'est annoncé à l'adresse %s (port TCP %s) sans être confirmé (%s) : l'annonce est ignorée.</chaine>")
  string(FIND "${module}" "${texte}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "the program's module lacks: ${texte}")
  endif()
endforeach()
file(REMOVE_RECURSE "${DOSSIER}")
