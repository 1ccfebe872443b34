; The Windows installer of Rackbook, made with NSIS (makensis) by the Windows
; build (packaging/windows/CMakeLists.txt), which defines
;   VERSION     the program's version, e.g. 1.1.1
;   PROGRAM     the built rackbook.exe
;   ICON        images/rackbook.ico
;   OUTFILE     the installer to write, rackbook-setup.exe
;
; It installs the program and its icon into Program Files\Rackbook, a
; Start-menu entry, an uninstaller (also in Apps & features), and offers
; "Open with Rackbook" for .mdb files: the program joins the file type's
; OpenWithProgids, so the type's own program (Access, where installed)
; stays what a double click opens.  /S installs and uninstalls silently.
; A 64-bit installer for the 64-bit program (it also runs under 64-bit-only Wine).
Target amd64-unicode
!include "x64.nsh"

!define PRODUCT "Rackbook"
!define PROGID "Rackbook.Database"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Rackbook"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Rackbook"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Rackbook"
    SetOutPath "$INSTDIR"
    File "/oname=rackbook.exe" "${PROGRAM}"
    SetOutPath "$INSTDIR\images"
    File "/oname=rackbook.ico" "${ICON}"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\rackbook.exe" "" \
        "$INSTDIR\images\rackbook.ico"

    ; "Open with Rackbook" for .mdb files, without taking the type over.
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Rackbook stock database"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\rackbook.exe,0"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" \
        '"$INSTDIR\rackbook.exe" "%1"'
    WriteRegStr HKLM "Software\Classes\.mdb\OpenWithProgids" "${PROGID}" ""
    WriteRegStr HKLM "Software\Classes\Applications\rackbook.exe" "FriendlyAppName" "${PRODUCT}"
    WriteRegStr HKLM "Software\Classes\Applications\rackbook.exe\SupportedTypes" ".mdb" ""
    WriteRegStr HKLM "Software\Classes\Applications\rackbook.exe\shell\open\command" "" \
        '"$INSTDIR\rackbook.exe" "%1"'

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\rackbook.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"

    DeleteRegValue HKLM "Software\Classes\.mdb\OpenWithProgids" "${PROGID}"
    DeleteRegKey /ifempty HKLM "Software\Classes\.mdb\OpenWithProgids"
    DeleteRegKey /ifempty HKLM "Software\Classes\.mdb"
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    DeleteRegKey HKLM "Software\Classes\Applications\rackbook.exe"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    Delete "$INSTDIR\rackbook.exe"
    Delete "$INSTDIR\images\rackbook.ico"
    RMDir "$INSTDIR\images"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
SectionEnd
