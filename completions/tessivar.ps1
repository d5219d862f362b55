# PowerShell completion for tessivar: options, the values of --encoding and --color, and file
# names for the anthology. Load it into a session with
#     . .\tessivar.ps1
# (in the folder that holds it), or add that line, with the file's full path, to $PROFILE.
# Plain ASCII, so that Windows PowerShell 5 reads it whatever the system's code page.

Register-ArgumentCompleter -Native -CommandName tessivar, tessivar.exe -ScriptBlock {
  param($wordToComplete, $commandAst, $cursorPosition)

  $options = [ordered]@{
    '-e' = 'the anthology''s encoding'; '--encoding' = 'the anthology''s encoding'
    '--color' = 'mark found text: auto, always, never'
    '-l' = 'loose search'; '--loose' = 'loose search'
    '-Z' = 'fuzzy search'; '--fuzzy' = 'fuzzy search; --fuzzy=N allows N differences'
    '-p' = 'each poem that holds a hit once, whole'; '--poems' = 'each poem that holds a hit once, whole'
    '-t' = 'a line for each poem with a hit: title, heading'; '--titles' = 'a line for each poem with a hit: title, heading'
    '-q' = 'look up ENTRY and exit (may repeat)'; '--query' = 'look up ENTRY and exit (may repeat)'
    '-c' = 'with -q: only the number of hits'; '--count' = 'with -q: only the number of hits'
    '-b' = 'the full-screen reader: search as you type'; '--browse' = 'the full-screen reader: search as you type'
    '--no-config' = 'skip the configuration file'
    '--history' = 'keep the entries typed between runs (Linux; nothing on Windows)'
    '-h' = 'show the usage and exit'; '--help' = 'show the usage and exit'
    '-V' = 'show the version and exit'; '--version' = 'show the version and exit'
  }
  $encodings = 'gbk', 'cp936', 'gb18030', 'big5', 'cp950', 'utf-8', 'utf8', 'utf-16', 'utf16',
    '936', '950', '54936', '65001'

  # The words before the one being completed.
  $words = @($commandAst.CommandElements |
    Where-Object { $_.Extent.EndOffset -le $cursorPosition } | ForEach-Object { $_.Extent.Text })
  if ($wordToComplete -ne '' -and $words.Count -gt 0) {
    $words = @($words | Select-Object -First ($words.Count - 1))
  }
  $previous = if ($words.Count -gt 1) { $words[-1] } else { '' }
  if ($words -ccontains '--') { return }  # only file names follow

  $prefix = ''
  $word = $wordToComplete
  if ($word -clike '--*=*') {
    $previous = $word.Substring(0, $word.IndexOf('='))
    $prefix = $previous + '='
    $word = $word.Substring($prefix.Length)
  }

  $values = $null
  if ($previous -cin '-e', '--encoding') { $values = $encodings }
  elseif ($previous -ceq '--color') { $values = 'auto', 'always', 'never' }
  elseif ($previous -ceq '--fuzzy' -and $prefix -ne '') { $values = 0..9 | ForEach-Object { "$_" } }
  elseif ($previous -cin '-q', '--query') { return }  # an entry to look up: any text

  if ($null -ne $values) {
    $values | Where-Object { $_ -like "$word*" } | ForEach-Object {
      [System.Management.Automation.CompletionResult]::new($prefix + $_, $_, 'ParameterValue', $_)
    }
  }
  elseif ($wordToComplete -clike '-*') {
    $options.Keys | Where-Object { $_ -clike "$wordToComplete*" } | ForEach-Object {
      [System.Management.Automation.CompletionResult]::new($_, $_, 'ParameterName', $options[$_])
    }
  }
  # Nothing returned: PowerShell completes file names, which is what the anthology wants.
}
