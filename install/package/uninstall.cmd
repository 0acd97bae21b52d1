@echo off
rem Takes VEMO @PROJECT_VERSION@ off this device: its services, its credential plug-ins and its registry values.
rem The product folder C:\VEMO and the data folders D:\data and E:\data stay. Run it as an administrator.
setlocal EnableExtensions
set "product=C:\VEMO"
set "bin=C:\VEMO\bin"
set "installer=C:\VEMO\Installer"

rem The setup store last, as the others depend on it.
call :remove_service bootprepd bootprepd -u
if not errorlevel 1 call :remove_service wifiprofd wifiprofd -u
if not errorlevel 1 call :remove_service pkg-service pkg-service -u
if not errorlevel 1 call :remove_service rmagent_service fleet_agent -uninstall
if not errorlevel 1 call :remove_service cfgstored cfgstored -uninstall
if errorlevel 1 goto failed

rem Before the plug-ins go, as a provider still pointed at the wrapper would leave the logon screen without it.
set "step=giving the wrapped credential providers their own libraries back (RegSeed -uc)"
"%bin%\RegSeed.exe" -uc
set "restored=%errorlevel%"
call :find_wrapped_providers
if defined wrapped goto failed
rem 2: a wrapped provider has left the system since, so there is nothing to give back.
if not "%restored%"=="0" if not "%restored%"=="2" goto failed

if exist "%installer%\installed.txt" (
    set "step=taking back the registry values (RegSeed -u)"
    "%bin%\RegSeed.exe" -u "%product%" >nul
    if errorlevel 1 goto failed
    del "%installer%\installed.txt"
)

set "step=removing the credential plug-ins from the system folders"
set "native=%SystemRoot%\System32"
if defined PROCESSOR_ARCHITEW6432 set "native=%SystemRoot%\Sysnative"
set "wow=%native%"
if exist "%SystemRoot%\SysWOW64\" set "wow=%SystemRoot%\SysWOW64"
for %%d in (LogonWrap libhostutil64) do (
    if exist "%native%\%%d.dll" del /f "%native%\%%d.dll"
    if exist "%native%\%%d.dll" goto failed
)
for %%d in (LogonWrap libhostutil libcfgclient) do (
    if exist "%wow%\%%d.dll" del /f "%wow%\%%d.dll"
    if exist "%wow%\%%d.dll" goto failed
)

echo VEMO @PROJECT_VERSION@ is uninstalled.
exit /b 0

rem Names each saved credential provider whose class still loads the wrapper, and then sets "wrapped".
:find_wrapped_providers
set "wrapped="
set "view="
if exist "%SystemRoot%\SysWOW64\" set "view=/reg:64"
for /f "tokens=1" %%p in ('reg query "HKLM\SYSTEM\VEMO\CredentialProviders" %view% 2^>nul ^| find "{"') do (
    call :check_provider %%p
)
exit /b 0
:check_provider
reg query "HKLM\SOFTWARE\Classes\CLSID\%1\InprocServer32" /ve %view% 2>nul | find "LogonWrap.dll" >nul
if errorlevel 1 exit /b 0
>&2 echo The credential provider %1 still uses LogonWrap.dll, which therefore stays.
set "wrapped=1"
exit /b 0

rem SERVICE PROGRAM OPTION. A running service cannot be removed, and stopping it can take a while.
:remove_service
set "step=removing the service %1"
sc query %1 >nul 2>&1
if errorlevel 1 exit /b 0
set /a waited=0
:stop_service
net stop %1 >nul 2>&1
sc query %1 | find "STOPPED" >nul
if not errorlevel 1 goto remove_stopped_service
set /a waited+=1
if %waited% geq 30 exit /b 1
ping -n 2 127.0.0.1 >nul
goto stop_service
:remove_stopped_service
"%bin%\%2.exe" %3 >nul
sc query %1 >nul 2>&1
if errorlevel 1 exit /b 0
exit /b 1

:failed
>&2 echo VEMO is not wholly uninstalled: %step% failed.
exit /b 1
