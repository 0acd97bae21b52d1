@echo off
rem Installs VEMO @PROJECT_VERSION@ into C:\VEMO from the folder beside this script. Run it as an administrator.
rem Running it again is harmless: the registry values are written once, and the services installed once.
setlocal EnableExtensions
set "source=%~dp0VEMO"
set "product=C:\VEMO"
set "bin=C:\VEMO\bin"
set "installer=C:\VEMO\Installer"
set "log=C:\VEMO\upd\xplog.txt"
rem The setup store writes its device files to \wfs of the drive that services start on.
set "wfs=%SystemDrive%\wfs"
set "icacls=%SystemRoot%\System32\icacls.exe"

rem Services run what lies here as SYSTEM, so only administrators may change it: SYSTEM and Administrators have full
rem access, Users read and run, and nothing is inherited from the volume, which lets every user add and change files.
rem Whatever a user made there beforehand, at any depth, becomes the administrators' and loses the entries that the
rem user gave it. A link anywhere ends the installation. It is looked for again once the lists are set, when no user
rem can place one any more, and only then is anything copied there.
set "step=giving the product's folders their access list"
for %%f in ("%product%" D:\data E:\data "%wfs%") do (
    call :refuse_links "%%~f"
    if errorlevel 1 goto failed
    if not exist "%%~f\*" mkdir "%%~f"
    if not exist "%%~f\*" goto failed
    "%icacls%" "%%~f" /setowner *S-1-5-32-544 /q >nul
    if errorlevel 1 goto failed
    "%icacls%" "%%~f" /reset /q >nul
    if errorlevel 1 goto failed
    "%icacls%" "%%~f" /inheritance:r /grant:r "*S-1-5-18:(OI)(CI)F" "*S-1-5-32-544:(OI)(CI)F" "*S-1-5-32-545:(OI)(CI)RX" /q >nul
    if errorlevel 1 goto failed
    call :take_contents "%%~f"
    if errorlevel 1 goto failed
    call :refuse_links "%%~f"
    if errorlevel 1 goto failed
)

set "step=copying the product into %product%"
if /i not "%source%"=="%product%" (
    xcopy "%source%" "%product%\" /e /i /d /q /y /r >nul
    if errorlevel 1 goto failed
)

set "step=making the data folders"
for %%f in ("%product%\upd" "%product%\var\temp") do (
    call :refuse_link "%%~f"
    if errorlevel 1 goto failed
    if not exist "%%~f\*" mkdir "%%~f"
    if not exist "%%~f\*" goto failed
)

rem Every program, the user's too, appends its lines to the log.
set "step=opening the log to every program"
if not exist "%log%" type nul > "%log%"
"%icacls%" "%log%" /grant "*S-1-5-32-545:(R,AD)" /q >nul
if errorlevel 1 goto failed

rem The filter, once registered, points every credential provider at the bare name LogonWrap.dll, which the logon
rem host looks for in the system folder, beside the libraries it needs. So they are there first. A 32-bit cmd reaches
rem the 64-bit system folder as Sysnative.
set "step=copying the credential plug-ins into the system folders"
set "native=%SystemRoot%\System32"
if defined PROCESSOR_ARCHITEW6432 set "native=%SystemRoot%\Sysnative"
set "wow=%native%"
if exist "%SystemRoot%\SysWOW64\" (
    set "wow=%SystemRoot%\SysWOW64"
    copy /y "%bin%\x64\LogonWrap.dll" "%native%\" >nul
    if errorlevel 1 goto failed
    copy /y "%bin%\libhostutil64.dll" "%native%\" >nul
    if errorlevel 1 goto failed
)
for %%d in (LogonWrap libhostutil libcfgclient) do (
    copy /y "%bin%\%%d.dll" "%wow%\" >nul
    if errorlevel 1 goto failed
)

set "step=writing the registry values (RegSeed, see %installer%\InstallerLog.txt)"
if not exist "%installer%\installed.txt" (
    if exist "%installer%\InstallerLog.txt" del "%installer%\InstallerLog.txt"
    "%bin%\RegSeed.exe" -i VEMO "%product%"
    if errorlevel 1 goto failed
    if exist "%installer%\InstallerLog.txt" goto failed
    echo VEMO @PROJECT_VERSION@> "%installer%\installed.txt"
)

rem The setup store first: it adds the services' load-order groups, and the others depend on it.
call :install_service cfgstored cfgstored -install
if not errorlevel 1 call :install_service rmagent_service fleet_agent -install
if not errorlevel 1 call :install_service pkg-service pkg-service -i
if not errorlevel 1 call :install_service wifiprofd wifiprofd -i
if not errorlevel 1 call :install_service bootprepd bootprepd -i
if errorlevel 1 goto failed

echo VEMO @PROJECT_VERSION@ is installed. It starts with the next restart of the device.
exit /b 0

rem SERVICE PROGRAM OPTION. A service that is there already stays as it is.
:install_service
set "step=installing the service %1"
sc query %1 >nul 2>&1
if not errorlevel 1 exit /b 0
"%bin%\%2.exe" %3 >nul
sc query %1 >nul 2>&1
exit /b

rem FOLDER. Fails when it is a junction, a mount point or a link.
:refuse_link
set "linked="
for %%a in ("%~1") do call :note_link "%%~aa"
if defined linked exit /b 1
exit /b 0

rem FOLDER. Fails when it or anything below it is a link: the tools that follow would act on what it leads to. Only
rem attributes pass through call, which would expand a name's percent signs; a name that cmd cannot give back, whose
rem attributes therefore cannot be read, fails as well.
:refuse_links
call :refuse_link "%~1"
if errorlevel 1 exit /b 1
if not exist "%~1\*" exit /b 0
for /f "delims=" %%p in ('dir /s /b /a "%~1" 2^>nul') do (
    if "%%~ap"=="" set "linked=1"
    call :note_link "%%~ap"
)
if defined linked exit /b 1
exit /b 0

rem ATTRIBUTES, as cmd shows them: l marks a link.
:note_link
set "attributes=-%~1"
if not "%attributes:l=%"=="%attributes%" set "linked=1"
exit /b 0

rem FOLDER. Everything below it gets the administrators as its owner and the folder's list alone. The folder itself is
rem left alone, so that it never inherits the volume's entries meanwhile. Links are changed as themselves.
:take_contents
dir /b /a "%~1" 2>nul | findstr "^" >nul
if errorlevel 1 exit /b 0
"%icacls%" "%~1\*" /setowner *S-1-5-32-544 /t /c /l /q >nul
if errorlevel 1 exit /b 1
"%icacls%" "%~1\*" /reset /t /c /l /q >nul
exit /b %errorlevel%

:failed
>&2 echo VEMO is not installed: %step% failed.
exit /b 1
