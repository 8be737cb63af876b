; The Windows installer: per user, no administrator rights. It puts kaprenia.exe under
; %LOCALAPPDATA%\Programs\Kaprenia, a Start-menu shortcut with the program's icon, and the entry
; of "Apps & features" (name, version, publisher, icon, uninstaller) under the user's own
; registry; its uninstaller takes all three away again, and the per-user programs folder when the
; install made it. While Kaprenia runs the uninstaller removes nothing and says to close it first
; (silently: error level 2, which a caller sees when it runs a copy with _?=, as NSIS documents).
; /S installs and uninstalls silently, /D= chooses another folder. Built by scripts/package.sh,
; which defines VERSION (x.y.z), STAGE (the folder `cmake --install` filled), ICON (the .exe's
; .ico) and OUTFILE.
; A 64-bit installer for the 64-bit program: it needs no 32-bit Windows (nor 32-bit Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
; The installed files take no time from the machine that built the installer.
SetDateSave off
RequestExecutionLevel user

!include LogicLib.nsh

!define APP_NAME "Kaprenia"
!define PUBLISHER "Orvelt"
!define EXE "kaprenia.exe"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${APP_NAME}.lnk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_NAME}"
!define PROGRAMS "$LOCALAPPDATA\Programs"
; The value of the uninstall key that says the install made ${PROGRAMS} (1) or found it (0).
!define MADE_PROGRAMS "MadeProgramsFolder"
!define CLOSE_FIRST "Close ${APP_NAME} first: Windows keeps the files of a running program."
; NSIS's error level for a run its script stopped.
!define REFUSED_LEVEL 2

Name "${APP_NAME} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${APP_NAME}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${APP_NAME} ${VERSION} installer"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  ; Whether this install makes the per-user programs folder ($1); an earlier install's answer
  ; stands. $2: the folder was there before.
  ClearErrors
  ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "${MADE_PROGRAMS}"
  ${If} ${Errors}
    StrCpy $1 0
  ${EndIf}
  StrCpy $2 0
  ${If} ${FileExists} "${PROGRAMS}\*.*"
    StrCpy $2 1
  ${EndIf}
  SetOutPath "$INSTDIR"
  ${If} $2 == 0
  ${AndIf} ${FileExists} "${PROGRAMS}\*.*"
    StrCpy $1 1
  ${EndIf}
  File "${STAGE}\${EXE}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$\"$INSTDIR\${EXE}$\",0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" "$\"$INSTDIR\${UNINSTALLER}$\""
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" "$\"$INSTDIR\${UNINSTALLER}$\" /S"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "${MADE_PROGRAMS}" $1
  ; What "Apps & features" shows as the size, in KiB.
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Windows opens no running program's .exe for writing (nor deletes it): while the program runs,
; the uninstaller stops before it removes anything, or the program would stay with no way to
; uninstall it. Retry asks again once the user has closed it; silently, no box: the error level.
Function un.onInit
  retry:
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${EXE}" a
    ${If} ${Errors}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${CLOSE_FIRST}" /SD IDCANCEL IDRETRY retry
      SetErrorLevel ${REFUSED_LEVEL}
      Abort
    ${EndIf}
    FileClose $0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  ; The .exe first: should the program have started since the check, nothing else goes either.
  ClearErrors
  Delete "$INSTDIR\${EXE}"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION "${CLOSE_FIRST}" /SD IDOK
    SetErrorLevel ${REFUSED_LEVEL}
    Abort "${CLOSE_FIRST}"
  ${EndIf}
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  ; The per-user programs folder only if the install made it, and only when nothing is in it.
  ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "${MADE_PROGRAMS}"
  ${If} $1 == 1
    RMDir "${PROGRAMS}"
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
