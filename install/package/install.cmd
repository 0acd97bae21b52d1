@echo off
rem Installs VEMO @PROJECT_VERSION@ into C:\VEMO from the folder beside this script. Run it as an administrator.
rem Running it again is harmless: the registry values are written once, and the services installed once.
setlocal EnableExtensions
set "source=%~dp0VEMO"
set "product=C:\VEMO"
set "bin=C:\VEMO\bin"
set "installer=C:\VEMO\Installer"

set "step=copying the product into %product%"
if /i not "%source%"=="%product%" (
    xcopy "%source%" "%product%\" /e /i /d /q /y /r >nul
    if errorlevel 1 goto failed
)

set "step=making the data folders"
for %%f in (D:\data E:\data "%product%\upd" "%product%\var\temp") do (
    if not exist "%%~f\*" mkdir "%%~f"
    if not exist "%%~f\*" goto failed
)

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

:failed
>&2 echo VEMO is not installed: %step% failed.
exit /b 1
