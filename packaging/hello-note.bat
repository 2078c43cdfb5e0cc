@echo off
rem Writes the greeting note with the hello.exe in the folder of this file, in
rem that folder, and shows it; after a failure it shows the error number, and
rem leaves it as its own exit code. "hello-note later" first waits up to an
rem hour at random, for a run at a fixed time of day: hello draws its message
rem from the time of day, so the same time would bring the same message.
setlocal
cd /d "%~dp0"
if /i not "%~1"=="later" goto run
set /a wait=%random% %% 3600
timeout /t %wait% /nobreak >nul
:run
hello.exe
set error=%errorlevel%
if %error%==0 (
  type hello.bb
) else (
  echo hello stopped with error %error%: README.txt says what it means.
)
pause
exit /b %error%
